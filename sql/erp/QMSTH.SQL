CREATE TABLE [dbo].[QMSTH] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TH001] [char](4) NOT NULL,
	[TH002] [char](11) NOT NULL,
	[TH003] [char](4) NOT NULL,
	[TH004] [varchar](10) NOT NULL,
	CONSTRAINT [PK_QMSTH] PRIMARY KEY CLUSTERED ([TH001], [TH002], [TH003], [TH004]) ON [PRIMARY]
) ON [PRIMARY]
GO
