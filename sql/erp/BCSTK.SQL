CREATE TABLE [dbo].[BCSTK] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TK002] [char](4) NOT NULL,
	[TK003] [char](11) NOT NULL,
	[TK004] [char](8) NULL,
	[TK007] [numeric](20, 6) NULL,
	[TK008] [varchar](20) NULL,
	[TK010] [char](8) NULL,
	[TK011] [char](1) NULL DEFAULT ('N'),
	[TK012] [varchar](10) NULL,
	[TK019] [numeric](20, 6) NULL,
	[TK020] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_BCSTK] PRIMARY KEY CLUSTERED ([TK002], [TK003]) ON [PRIMARY]
) ON [PRIMARY]
GO
