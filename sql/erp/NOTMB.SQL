CREATE TABLE [dbo].[NOTMB] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MB001] [varchar](20) NOT NULL,
	[MB002] [varchar](4) NOT NULL,
	[MB003] [numeric](20, 6) NULL,
	[MB004] [numeric](20, 6) NULL,
	CONSTRAINT [PK_NOTMB] PRIMARY KEY CLUSTERED ([MB001], [MB002]) ON [PRIMARY]
) ON [PRIMARY]
GO
