CREATE TABLE [dbo].[PURTK] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TK001] [char](11) NOT NULL,
	[TK002] [char](4) NOT NULL,
	[TK003] [char](11) NOT NULL,
	[TK004] [char](4) NOT NULL,
	CONSTRAINT [PK_PURTK] PRIMARY KEY CLUSTERED ([TK001], [TK002], [TK003], [TK004]) ON [PRIMARY]
) ON [PRIMARY]
GO
