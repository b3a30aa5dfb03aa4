CREATE TABLE [dbo].[PALTK] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TK001] [varchar](10) NOT NULL,
	[TK002] [char](4) NOT NULL,
	[TK003] [numeric](20, 6) NULL,
	[TK004] [numeric](20, 6) NULL,
	[TK005] [numeric](20, 6) NULL,
	[TK006] [numeric](20, 6) NULL,
	CONSTRAINT [PK_PALTK] PRIMARY KEY CLUSTERED ([TK001], [TK002]) ON [PRIMARY]
) ON [PRIMARY]
GO
