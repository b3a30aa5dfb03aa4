CREATE TABLE [dbo].[MTPTD] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TD001] [char](4) NOT NULL,
	[TD002] [char](11) NOT NULL,
	[TD003] [char](4) NOT NULL,
	[TD004] [numeric](20, 6) NULL,
	[TD008] [numeric](20, 6) NULL,
	[TD010] [varchar](20) NULL,
	[TD011] [numeric](20, 6) NULL,
	CONSTRAINT [PK_MTPTD] PRIMARY KEY CLUSTERED ([TD001], [TD002], [TD003]) ON [PRIMARY]
) ON [PRIMARY]
GO
