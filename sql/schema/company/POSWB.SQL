/* 折價券 */
CREATE TABLE [dbo].[POSWB] (
	[WB001] [varchar](10) NULL,
	[WB002] [varchar](20) NULL,
	[WB003] [varchar](8) NULL,
	[WB004] [varchar](20) NOT NULL,
	[WB005] [varchar](10) NULL,
	[WB006] [varchar](10) NULL,
	[WB007] [varchar](20) NULL,
	[WB008] [varchar](8) NULL,
	[WB009] [varchar](40) NULL,
	[WB010] [float] NULL,
	[WB011] [varchar](8) NULL,
	[WB012] [varchar](8) NULL,
	[WB013] [varchar](255) NULL,
	[WB014] [varchar](1) NULL,
	[WB015] [int] NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_POSWB] PRIMARY KEY CLUSTERED ([WB004]) ON [PRIMARY]
) ON [PRIMARY]
GO
