CREATE TABLE [dbo].[INVTH] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TH001] [char](4) NOT NULL,
	[TH002] [char](11) NOT NULL,
	[TH003] [char](8) NULL,
	[TH010] [varchar](10) NULL,
	[TH012] [varchar](6) NULL,
	[TH020] [char](1) NULL DEFAULT ('N'),
	[TH023] [char](8) NULL,
	[TH024] [varchar](10) NULL,
	[TH025] [varchar](20) NULL,
	[TH028] [varchar](20) NULL,
	CONSTRAINT [PK_INVTH] PRIMARY KEY CLUSTERED ([TH001], [TH002]) ON [PRIMARY]
) ON [PRIMARY]
GO
