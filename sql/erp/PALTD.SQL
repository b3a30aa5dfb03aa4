CREATE TABLE [dbo].[PALTD] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TD001] [varchar](10) NOT NULL,
	[TD002] [char](8) NOT NULL,
	[TD003] [varchar](10) NOT NULL,
	[TD004] [numeric](20, 6) NULL,
	[TD005] [numeric](20, 6) NULL,
	[TD008] [char](1) NULL DEFAULT ('N'),
	[TD009] [char](8) NULL,
	[TD010] [varchar](10) NULL,
	[TD011] [char](1) NULL,
	CONSTRAINT [PK_PALTD] PRIMARY KEY CLUSTERED ([TD001], [TD002], [TD003]) ON [PRIMARY]
) ON [PRIMARY]
GO
