/* 公司保留檔 */
CREATE TABLE [dbo].[DRVLA] (
	[LA001] [varchar](20) NOT NULL,
	[LA002] [varchar](60) NULL,
	[LA003] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_DRVLA] PRIMARY KEY CLUSTERED ([LA001]) ON [PRIMARY]
) ON [PRIMARY]
GO
