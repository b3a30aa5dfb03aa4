/* 附件索引 */
CREATE TABLE [dbo].[MTRWK] (
	[WK001] [varchar](20) NOT NULL,
	[WK002] [varchar](255) NOT NULL,
	[WK003] [varchar](10) NOT NULL,
	[WK004] [varchar](10) NOT NULL,
	[WK005] [varchar](3) NOT NULL,
	[WK006] [varchar](1) NULL,
	[WK007] [varchar](255) NULL,
	[WK008] [varchar](40) NULL,
	[WK009] [varchar](10) NULL,
	[WK010] [varchar](8) NULL,
	[WK011] [varchar](5) NULL,
	[WK012] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_MTRWK] PRIMARY KEY CLUSTERED ([WK001], [WK002], [WK003], [WK004], [WK005]) ON [PRIMARY]
) ON [PRIMARY]
GO
