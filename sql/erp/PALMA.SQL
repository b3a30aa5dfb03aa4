CREATE TABLE [dbo].[PALMA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MA007] [varchar](4) NULL,
	[MA008] [varchar](4) NULL,
	[MA009] [char](2) NULL,
	[MA010] [varchar](4) NULL,
	[MA012] [char](2) NULL,
	[MA013] [char](2) NULL,
	[MA024] [char](2) NULL
) ON [PRIMARY]
GO
