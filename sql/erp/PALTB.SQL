CREATE TABLE [dbo].[PALTB] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TB001] [varchar](10) NOT NULL,
	[TB002] [char](8) NOT NULL,
	[TB003] [varchar](6) NULL,
	[TB004] [varchar](4) NULL,
	[TB005] [numeric](20, 6) NULL,
	[TB006] [numeric](20, 6) NULL,
	[TB007] [numeric](20, 6) NULL,
	[TB008] [numeric](20, 6) NULL,
	[TB009] [varchar](10) NULL,
	[TB010] [numeric](20, 6) NULL,
	[TB011] [numeric](20, 6) NULL,
	[TB012] [numeric](20, 6) NULL,
	[TB013] [numeric](20, 6) NULL,
	CONSTRAINT [PK_PALTB] PRIMARY KEY CLUSTERED ([TB001], [TB002]) ON [PRIMARY]
) ON [PRIMARY]
GO
