CREATE TABLE [dbo].[ASTTD] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TD001] [char](4) NOT NULL,
	[TD002] [char](11) NOT NULL,
	[TD003] [varchar](10) NOT NULL,
	[TD004] [varchar](10) NOT NULL,
	[TD005] [numeric](20, 6) NULL,
	[TD006] [varchar](20) NULL,
	[TD007] [numeric](20, 6) NULL,
	[TD008] [varchar](20) NULL,
	[TD009] [char](1) NULL DEFAULT ('N'),
	[TD010] [varchar](20) NOT NULL,
	CONSTRAINT [PK_ASTTD] PRIMARY KEY CLUSTERED ([TD001], [TD002], [TD003], [TD004], [TD010]) ON [PRIMARY]
) ON [PRIMARY]
GO
