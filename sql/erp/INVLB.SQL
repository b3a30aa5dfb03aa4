CREATE TABLE [dbo].[INVLB] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[LB001] [varchar](40) NOT NULL,
	[LB002] [char](6) NOT NULL,
	[LB004] [numeric](20, 6) NULL,
	[LB006] [numeric](20, 6) NULL,
	[LB007] [numeric](20, 6) NULL,
	[LB010] [numeric](20, 6) NULL,
	[LB011] [numeric](20, 6) NULL,
	[LB012] [numeric](20, 6) NULL,
	[LB013] [numeric](20, 6) NULL,
	[LB014] [numeric](20, 6) NULL,
	CONSTRAINT [PK_INVLB] PRIMARY KEY CLUSTERED ([LB001], [LB002]) ON [PRIMARY]
) ON [PRIMARY]
GO
