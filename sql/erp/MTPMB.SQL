CREATE TABLE [dbo].[MTPMB] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MB001] [varchar](2) NOT NULL,
	[MB002] [varchar](4) NOT NULL,
	[MB011] [varchar](30) NULL,
	[MB019] [varchar](20) NULL,
	[MB022] [varchar](20) NULL,
	CONSTRAINT [PK_MTPMB] PRIMARY KEY CLUSTERED ([MB001], [MB002]) ON [PRIMARY]
) ON [PRIMARY]
GO
