/* 欄位說明 */
CREATE TABLE [dbo].[DRVSB] (
	[SB001] [varchar](30) NOT NULL,
	[SB002] [varchar](4) NULL,
	[SB003] [varchar](10) NULL,
	[SB004] [varchar](30) NOT NULL,
	[SB005] [varchar](60) NULL,
	[SB006] [varchar](20) NULL,
	[SB007] [int] NULL,
	[SB008] [int] NULL,
	[SB009] [varchar](1) NULL,
	[SB010] [varchar](1) NULL,
	[SB011] [varchar](60) NULL,
	[SB012] [varchar](255) NULL,
	[SB013] [varchar](255) NULL,
	[SB014] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_DRVSB] PRIMARY KEY CLUSTERED ([SB001], [SB004]) ON [PRIMARY]
) ON [PRIMARY]
GO
