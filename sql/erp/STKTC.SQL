CREATE TABLE [dbo].[STKTC] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TC001] [varchar](20) NULL,
	[TC002] [varchar](20) NULL,
	[TC004] [varchar](20) NULL,
	[TC009] [numeric](20, 6) NULL,
	[TC010] [numeric](20, 6) NULL,
	[TC011] [numeric](20, 6) NULL,
	[TC012] [numeric](20, 6) NULL,
	[TC013] [numeric](20, 6) NULL,
	[TC015] [numeric](20, 6) NULL,
	[TC017] [numeric](20, 6) NULL,
	[TC019] [numeric](20, 6) NULL
) ON [PRIMARY]
GO
