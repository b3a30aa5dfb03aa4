CREATE TABLE [dbo].[WSCTB] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TB001] [char](4) NOT NULL,
	[TB002] [char](11) NOT NULL,
	[TB003] [char](4) NOT NULL,
	[TB010] [numeric](20, 6) NULL,
	[TB011] [numeric](20, 6) NULL,
	CONSTRAINT [PK_WSCTB] PRIMARY KEY CLUSTERED ([TB001], [TB002], [TB003]) ON [PRIMARY]
) ON [PRIMARY]
GO
