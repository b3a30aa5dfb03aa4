/* 電子發票列印暫存單身 */
CREATE TABLE [dbo].[TAXWI] (
	[WI001] [varchar](10) NOT NULL,
	[WI002] [varchar](4) NOT NULL,
	[WI003] [varchar](100) NULL,
	[WI004] [varchar](100) NULL,
	[WI005] [varchar](100) NULL,
	[WI006] [varchar](100) NULL,
	[WI007] [varchar](100) NULL,
	[WI008] [varchar](100) NULL,
	[WI009] [varchar](100) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_TAXWI] PRIMARY KEY CLUSTERED ([WI001], [WI002]) ON [PRIMARY]
) ON [PRIMARY]
GO
