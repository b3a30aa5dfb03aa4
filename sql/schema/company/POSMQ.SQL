/* 促銷商品 */
CREATE TABLE [dbo].[POSMQ] (
	[MQ001] [varchar](40) NOT NULL,
	[MQ002] [varchar](4) NOT NULL,
	[MQ003] [varchar](10) NOT NULL,
	[MQ007] [varchar](1) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_POSMQ] PRIMARY KEY CLUSTERED ([MQ001], [MQ002], [MQ003]) ON [PRIMARY]
) ON [PRIMARY]
GO
