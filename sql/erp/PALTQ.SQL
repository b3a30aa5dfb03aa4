CREATE TABLE [dbo].[PALTQ] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TQ001] [varchar](10) NOT NULL,
	[TQ002] [char](8) NOT NULL,
	[TQ003] [varchar](10) NOT NULL,
	[TQ004] [numeric](20, 6) NULL,
	[TQ005] [numeric](20, 6) NULL,
	[TQ006] [char](1) NULL,
	[TQ007] [numeric](20, 6) NULL,
	[TQ009] [numeric](20, 6) NULL,
	[TQ010] [numeric](20, 6) NULL,
	CONSTRAINT [PK_PALTQ] PRIMARY KEY CLUSTERED ([TQ001], [TQ002], [TQ003]) ON [PRIMARY]
) ON [PRIMARY]
GO
