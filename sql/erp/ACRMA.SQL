CREATE TABLE [dbo].[ACRMA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MA003] [varchar](20) NULL,
	[MA005] [varchar](20) NULL,
	[MA007] [varchar](20) NULL
) ON [PRIMARY]
GO
