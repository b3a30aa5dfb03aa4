CREATE TABLE [dbo].[ACRTB] (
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
	[TB004] [char](1) NULL,
	[TB005] [char](4) NULL,
	[TB006] [char](11) NULL,
	[TB007] [char](4) NULL,
	[TB008] [char](8) NULL,
	[TB009] [numeric](20, 6) NULL,
	[TB010] [numeric](20, 6) NULL,
	[TB011] [nvarchar](255) NULL,
	[TB012] [char](1) NULL DEFAULT ('N'),
	[TB013] [varchar](20) NULL,
	[TB014] [numeric](20, 6) NULL,
	[TB015] [numeric](8, 4) NULL,
	[TB016] [varchar](6) NULL,
	[TB017] [numeric](20, 6) NULL,
	[TB018] [numeric](20, 6) NULL,
	[TB019] [numeric](20, 6) NULL,
	[TB020] [numeric](20, 6) NULL,
	[TB021] [varchar](6) NULL,
	CONSTRAINT [PK_ACRTB] PRIMARY KEY CLUSTERED ([TB001], [TB002], [TB003]) ON [PRIMARY]
) ON [PRIMARY]
GO
CREATE INDEX [IX_ACRTB_TB005] ON [dbo].[ACRTB] ([TB005], [TB006], [TB007])
GO
