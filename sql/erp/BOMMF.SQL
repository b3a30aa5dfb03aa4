CREATE TABLE [dbo].[BOMMF] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MF001] [varchar](40) NOT NULL,
	[MF002] [varchar](10) NOT NULL,
	[MF003] [varchar](10) NOT NULL,
	[MF006] [varchar](10) NOT NULL,
	[MF015] [varchar](4) NOT NULL,
	[MF017] [varchar](4) NOT NULL,
	[MF018] [numeric](20, 6) NULL,
	CONSTRAINT [PK_BOMMF] PRIMARY KEY CLUSTERED ([MF001], [MF002], [MF003], [MF006], [MF015], [MF017]) ON [PRIMARY]
) ON [PRIMARY]
GO
