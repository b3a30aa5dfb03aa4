CREATE TABLE [dbo].[INVTJ] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TJ001] [char](4) NOT NULL,
	[TJ002] [char](11) NOT NULL,
	[TJ003] [char](8) NULL,
	[TJ010] [char](1) NULL DEFAULT ('N'),
	[TJ011] [char](1) NULL DEFAULT ('N'),
	[TJ012] [char](8) NULL,
	[TJ013] [varchar](10) NULL,
	CONSTRAINT [PK_INVTJ] PRIMARY KEY CLUSTERED ([TJ001], [TJ002]) ON [PRIMARY]
) ON [PRIMARY]
GO
