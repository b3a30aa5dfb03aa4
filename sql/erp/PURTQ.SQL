CREATE TABLE [dbo].[PURTQ] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TQ001] [char](4) NOT NULL,
	[TQ002] [char](11) NOT NULL,
	[TQ003] [char](4) NOT NULL,
	[TQ004] [numeric](20, 6) NOT NULL,
	[TQ005] [numeric](20, 6) NULL,
	[TQ006] [varchar](20) NULL,
	CONSTRAINT [PK_PURTQ] PRIMARY KEY CLUSTERED ([TQ001], [TQ002], [TQ003], [TQ004]) ON [PRIMARY]
) ON [PRIMARY]
GO
