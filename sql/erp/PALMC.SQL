CREATE TABLE [dbo].[PALMC] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MC001] [varchar](4) NOT NULL,
	[MC002] [nvarchar](30) NULL,
	[MC004] [char](1) NULL,
	CONSTRAINT [PK_PALMC] PRIMARY KEY CLUSTERED ([MC001]) ON [PRIMARY]
) ON [PRIMARY]
GO
