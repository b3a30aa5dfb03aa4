/* 個人功能表 */
CREATE TABLE [dbo].[DRVSD] (
	[SD001] [varchar](10) NOT NULL,
	[SD002] [varchar](20) NOT NULL,
	[SD003] [varchar](10) NULL,
	[SD004] [varchar](255) NULL,
	[SD005] [text] NULL,
	[SD006] [varchar](255) NULL,
	[SD007] [varchar](1) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_DRVSD] PRIMARY KEY CLUSTERED ([SD001], [SD002]) ON [PRIMARY]
) ON [PRIMARY]
GO
