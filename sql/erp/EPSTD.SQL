CREATE TABLE [dbo].[EPSTD] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TD001] [char](4) NOT NULL,
	[TD002] [char](11) NOT NULL,
	[TD004] [char](8) NULL,
	[TD013] [char](1) NULL DEFAULT ('N'),
	[TD016] [char](8) NULL,
	[TD017] [varchar](10) NULL,
	CONSTRAINT [PK_EPSTD] PRIMARY KEY CLUSTERED ([TD001], [TD002]) ON [PRIMARY]
) ON [PRIMARY]
GO
