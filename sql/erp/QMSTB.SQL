CREATE TABLE [dbo].[QMSTB] (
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
	[TB004] [varchar](10) NOT NULL,
	[TB005] [numeric](20, 6) NULL,
	[TB006] [varchar](20) NULL,
	[TB007] [varchar](20) NULL,
	[TB008] [varchar](20) NULL,
	[TB009] [numeric](20, 6) NULL,
	[TB010] [varchar](20) NULL,
	[TB011] [varchar](20) NULL,
	[TB012] [varchar](20) NULL,
	CONSTRAINT [PK_QMSTB] PRIMARY KEY CLUSTERED ([TB001], [TB002], [TB003], [TB004]) ON [PRIMARY]
) ON [PRIMARY]
GO
