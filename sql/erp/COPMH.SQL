CREATE TABLE [dbo].[COPMH] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MH001] [char](1) NULL,
	[MH002] [char](1) NULL,
	[MH003] [char](1) NULL,
	[MH004] [numeric](8, 4) NULL,
	[MH005] [numeric](8, 4) NULL,
	[MH006] [numeric](8, 4) NULL,
	[MH007] [numeric](8, 4) NULL
) ON [PRIMARY]
GO
