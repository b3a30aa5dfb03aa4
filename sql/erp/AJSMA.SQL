CREATE TABLE [dbo].[AJSMA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MA001] [char](1) NULL,
	[MA002] [varchar](20) NULL,
	[MA003] [varchar](20) NULL,
	[MA004] [varchar](20) NULL
) ON [PRIMARY]
GO
