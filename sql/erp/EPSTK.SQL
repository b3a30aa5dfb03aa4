CREATE TABLE [dbo].[EPSTK] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TK001] [varchar](20) NOT NULL,
	[TK002] [char](4) NOT NULL,
	[TK003] [char](4) NOT NULL,
	[TK004] [char](4) NULL,
	[TK005] [char](11) NULL,
	[TK006] [numeric](20, 6) NULL,
	[TK007] [char](1) NULL DEFAULT ('N'),
	[TK009] [varchar](20) NULL,
	[TK103] [char](4) NULL,
	[TK104] [char](4) NULL,
	[TK105] [char](11) NULL,
	[TK106] [numeric](20, 6) NULL,
	CONSTRAINT [PK_EPSTK] PRIMARY KEY CLUSTERED ([TK001], [TK002], [TK003]) ON [PRIMARY]
) ON [PRIMARY]
GO
