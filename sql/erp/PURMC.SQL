CREATE TABLE [dbo].[PURMC] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MC001] [varchar](40) NOT NULL,
	[MC002] [varchar](10) NOT NULL,
	[MC003] [varchar](4) NOT NULL,
	[MC004] [varchar](4) NOT NULL,
	[MC005] [numeric](20, 6) NOT NULL,
	[MC006] [numeric](20, 6) NULL,
	[MC007] [varchar](20) NULL,
	[MC008] [char](8) NOT NULL,
	CONSTRAINT [PK_PURMC] PRIMARY KEY CLUSTERED ([MC001], [MC002], [MC003], [MC004], [MC008], [MC005]) ON [PRIMARY]
) ON [PRIMARY]
GO
