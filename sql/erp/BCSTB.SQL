CREATE TABLE [dbo].[BCSTB] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TB001] [char](11) NOT NULL,
	[TB002] [char](4) NOT NULL,
	[TB003] [char](4) NOT NULL,
	[TB004] [char](4) NOT NULL,
	[TB005] [varchar](40) NULL,
	[TB006] [numeric](20, 6) NULL,
	[TB007] [char](10) NULL,
	[TB008] [varchar](20) NULL,
	[TB010] [numeric](20, 6) NULL,
	[TB011] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_BCSTB] PRIMARY KEY CLUSTERED ([TB001], [TB002], [TB003], [TB004]) ON [PRIMARY]
) ON [PRIMARY]
GO
