CREATE TABLE [dbo].[MOCTN] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TN001] [char](4) NOT NULL,
	[TN002] [char](11) NOT NULL,
	[TN003] [char](4) NOT NULL,
	[TN004] [varchar](40) NULL,
	[TN007] [varchar](10) NULL,
	[TN008] [varchar](10) NULL,
	[TN009] [numeric](20, 6) NULL,
	[TN010] [numeric](20, 6) NULL,
	[TN011] [char](8) NULL,
	[TN012] [char](8) NULL,
	[TN014] [char](1) NULL DEFAULT ('N'),
	[TN015] [char](1) NULL,
	[TN016] [varchar](20) NULL,
	CONSTRAINT [PK_MOCTN] PRIMARY KEY CLUSTERED ([TN001], [TN002], [TN003]) ON [PRIMARY]
) ON [PRIMARY]
GO
