CREATE TABLE [dbo].[ASTMC] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MC001] [varchar](20) NOT NULL,
	[MC002] [varchar](10) NOT NULL,
	[MC003] [varchar](10) NOT NULL,
	[MC004] [numeric](20, 6) NULL,
	[MC005] [varchar](20) NULL,
	CONSTRAINT [PK_ASTMC] PRIMARY KEY CLUSTERED ([MC001], [MC002], [MC003]) ON [PRIMARY]
) ON [PRIMARY]
GO
