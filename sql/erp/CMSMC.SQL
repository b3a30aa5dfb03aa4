CREATE TABLE [dbo].[CMSMC] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MC001] [char](10) NOT NULL,
	[MC002] [nvarchar](30) NULL,
	[MC003] [varchar](6) NULL,
	[MC004] [char](1) NULL,
	[MC005] [char](1) NULL,
	[MC006] [char](1) NULL DEFAULT ('N'),
	[MC008] [char](1) NULL,
	CONSTRAINT [PK_CMSMC] PRIMARY KEY CLUSTERED ([MC001]) ON [PRIMARY]
) ON [PRIMARY]
GO
