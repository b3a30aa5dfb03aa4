CREATE TABLE [dbo].[STKTD] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TD001] [varchar](20) NOT NULL,
	[TD002] [varchar](20) NOT NULL,
	[TD003] [numeric](20, 6) NULL,
	[TD004] [numeric](20, 6) NULL,
	[TD005] [numeric](20, 6) NULL,
	[TD006] [numeric](20, 6) NULL,
	[TD007] [numeric](20, 6) NULL,
	CONSTRAINT [PK_STKTD] PRIMARY KEY CLUSTERED ([TD001], [TD002]) ON [PRIMARY]
) ON [PRIMARY]
GO
