/* TURNKEY彙總結果 */
CREATE TABLE [dbo].[TAXWP] (
	[WP001] [varchar](10) NOT NULL,
	[WP002] [varchar](8) NOT NULL,
	[WP003] [varchar](40) NOT NULL,
	[WP004] [varchar](5) NULL,
	[WP005] [varchar](20) NULL,
	[WP006] [varchar](10) NULL,
	[WP007] [varchar](10) NULL,
	[WP008] [varchar](10) NULL,
	[WP009] [varchar](10) NULL,
	[WP010] [text] NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_TAXWP] PRIMARY KEY CLUSTERED ([WP001], [WP002], [WP003]) ON [PRIMARY]
) ON [PRIMARY]
GO
