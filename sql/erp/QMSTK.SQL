CREATE TABLE [dbo].[QMSTK] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TK001] [char](4) NOT NULL,
	[TK002] [char](11) NOT NULL,
	[TK003] [char](4) NOT NULL,
	[TK004] [varchar](10) NOT NULL,
	CONSTRAINT [PK_QMSTK] PRIMARY KEY CLUSTERED ([TK001], [TK002], [TK003], [TK004]) ON [PRIMARY]
) ON [PRIMARY]
GO
