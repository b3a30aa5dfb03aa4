/* 發票字軌 */
CREATE TABLE [dbo].[TAXWA] (
	[WA001] [varchar](6) NOT NULL,
	[WA002] [varchar](2) NOT NULL,
	[WA003] [varchar](1) NOT NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_TAXWA] PRIMARY KEY CLUSTERED ([WA001], [WA002], [WA003]) ON [PRIMARY]
) ON [PRIMARY]
GO
