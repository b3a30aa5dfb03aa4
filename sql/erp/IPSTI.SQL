CREATE TABLE [dbo].[IPSTI] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TI001] [char](4) NOT NULL,
	[TI002] [char](11) NOT NULL,
	[TI003] [char](4) NOT NULL,
	[TI004] [char](4) NULL,
	[TI005] [char](11) NULL,
	[TI025] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_IPSTI] PRIMARY KEY CLUSTERED ([TI001], [TI002], [TI003]) ON [PRIMARY]
) ON [PRIMARY]
GO
