CREATE TABLE [dbo].[PALTP] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TP001] [varchar](10) NOT NULL,
	[TP002] [char](8) NOT NULL,
	[TP003] [char](1) NOT NULL,
	[TP004] [numeric](20, 6) NULL,
	CONSTRAINT [PK_PALTP] PRIMARY KEY CLUSTERED ([TP001], [TP002], [TP003]) ON [PRIMARY]
) ON [PRIMARY]
GO
