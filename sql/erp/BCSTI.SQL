CREATE TABLE [dbo].[BCSTI] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TI002] [char](4) NOT NULL,
	[TI003] [char](11) NOT NULL,
	[TI004] [char](8) NULL,
	[TI009] [char](8) NULL,
	[TI011] [char](1) NULL DEFAULT ('N'),
	[TI012] [varchar](10) NULL,
	CONSTRAINT [PK_BCSTI] PRIMARY KEY CLUSTERED ([TI002], [TI003]) ON [PRIMARY]
) ON [PRIMARY]
GO
