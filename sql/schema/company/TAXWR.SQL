/* 張數檢核檔 */
CREATE TABLE [dbo].[TAXWR] (
	[WR001] [varchar](10) NOT NULL,
	[WR002] [varchar](8) NOT NULL,
	[WR003] [varchar](5) NOT NULL,
	[WR004] [varchar](10) NULL,
	[WR005] [int] NULL,
	[WR006] [int] NULL,
	[WR007] [int] NULL,
	[WR008] [int] NULL,
	[WR009] [varchar](1) NULL,
	[WR010] [int] NULL,
	[WR011] [int] NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_TAXWR] PRIMARY KEY CLUSTERED ([WR001], [WR002], [WR003]) ON [PRIMARY]
) ON [PRIMARY]
GO
