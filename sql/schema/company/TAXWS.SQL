/* 異常上傳申請 */
CREATE TABLE [dbo].[TAXWS] (
	[WS001] [varchar](8) NOT NULL,
	[WS003] [varchar](2) NOT NULL,
	[WS004] [varchar](6) NOT NULL,
	[WS005] [varchar](2) NOT NULL,
	[WS006] [varchar](8) NOT NULL,
	[WS007] [varchar](8) NOT NULL,
	[WS008] [varchar](8) NULL,
	[WS009] [int] NULL,
	[WS010] [int] NULL,
	[WS011] [varchar](255) NULL,
	[WS012] [varchar](1) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_TAXWS] PRIMARY KEY CLUSTERED ([WS001], [WS003], [WS004], [WS005], [WS006], [WS007]) ON [PRIMARY]
) ON [PRIMARY]
GO
