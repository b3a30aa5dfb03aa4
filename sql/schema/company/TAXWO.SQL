/* 訊息類別名稱 */
CREATE TABLE [dbo].[TAXWO] (
	[WO001] [varchar](5) NOT NULL,
	[WO002] [varchar](60) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_TAXWO] PRIMARY KEY CLUSTERED ([WO001]) ON [PRIMARY]
) ON [PRIMARY]
GO
