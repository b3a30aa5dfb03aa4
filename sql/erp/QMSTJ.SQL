CREATE TABLE [dbo].[QMSTJ] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TJ001] [char](4) NOT NULL,
	[TJ002] [char](11) NOT NULL,
	[TJ003] [char](4) NOT NULL,
	[TJ004] [char](8) NULL,
	[TJ011] [char](1) NULL,
	[TJ012] [char](1) NULL,
	[TJ014] [char](1) NULL DEFAULT ('N'),
	[TJ019] [varchar](20) NULL,
	[TJ020] [varchar](20) NULL,
	CONSTRAINT [PK_QMSTJ] PRIMARY KEY CLUSTERED ([TJ001], [TJ002], [TJ003]) ON [PRIMARY]
) ON [PRIMARY]
GO
