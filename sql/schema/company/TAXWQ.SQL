/* TURNKEY彙總結果明細 */
CREATE TABLE [dbo].[TAXWQ] (
	[WQ001] [varchar](10) NOT NULL,
	[WQ002] [varchar](8) NOT NULL,
	[WQ003] [varchar](40) NOT NULL,
	[WQ004] [varchar](20) NOT NULL,
	[WQ005] [varchar](8) NULL,
	[WQ006] [varchar](1) NULL,
	[WQ007] [varchar](10) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_TAXWQ] PRIMARY KEY CLUSTERED ([WQ001], [WQ002], [WQ003], [WQ004]) ON [PRIMARY]
) ON [PRIMARY]
GO
