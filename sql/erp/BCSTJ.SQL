CREATE TABLE [dbo].[BCSTJ] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TJ002] [char](4) NOT NULL,
	[TJ003] [char](11) NOT NULL,
	[TJ004] [char](4) NOT NULL,
	[TJ005] [varchar](40) NULL,
	[TJ006] [char](10) NULL,
	[TJ007] [char](10) NULL,
	[TJ008] [numeric](20, 6) NULL,
	[TJ009] [char](4) NULL,
	[TJ010] [char](11) NULL,
	[TJ011] [char](4) NULL,
	[TJ012] [char](1) NULL DEFAULT ('N'),
	[TJ013] [varchar](20) NULL,
	CONSTRAINT [PK_BCSTJ] PRIMARY KEY CLUSTERED ([TJ002], [TJ003], [TJ004]) ON [PRIMARY]
) ON [PRIMARY]
GO
