CREATE TABLE [dbo].[BCSTN] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TN002] [char](4) NOT NULL,
	[TN003] [char](11) NOT NULL,
	[TN004] [char](4) NOT NULL,
	[TN005] [varchar](40) NULL,
	[TN006] [char](10) NULL,
	[TN010] [numeric](20, 6) NULL,
	[TN011] [numeric](20, 6) NULL,
	[TN012] [char](10) NULL,
	[TN013] [char](1) NULL DEFAULT ('N'),
	[TN015] [varchar](20) NULL,
	CONSTRAINT [PK_BCSTN] PRIMARY KEY CLUSTERED ([TN002], [TN003], [TN004]) ON [PRIMARY]
) ON [PRIMARY]
GO
