/* 問題反應單單身 */
CREATE TABLE [dbo].[MTRWC] (
	[WC001] [varchar](4) NOT NULL,
	[WC002] [varchar](11) NOT NULL,
	[WC003] [varchar](4) NOT NULL,
	[WC004] [varchar](8) NULL,
	[WC005] [text] NULL,
	[WC006] [text] NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_MTRWC] PRIMARY KEY CLUSTERED ([WC001], [WC002], [WC003]) ON [PRIMARY]
) ON [PRIMARY]
GO
