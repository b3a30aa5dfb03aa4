CREATE TABLE [dbo].[BOMMC] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MC001] [varchar](40) NOT NULL,
	[MC002] [varchar](20) NULL,
	[MC003] [varchar](20) NULL,
	[MC004] [numeric](20, 6) NULL,
	[MC005] [varchar](20) NULL,
	[MC006] [char](4) NULL,
	[MC007] [char](11) NULL,
	[MC008] [char](4) NULL,
	[MC009] [char](4) NULL,
	[MC010] [varchar](20) NULL,
	CONSTRAINT [PK_BOMMC] PRIMARY KEY CLUSTERED ([MC001]) ON [PRIMARY]
) ON [PRIMARY]
GO
