/* ERP使用者 */
CREATE TABLE [dbo].[DSCMA] (
	[MA001] [varchar](10) NOT NULL,
	[MA002] [varchar](20) NULL,
	[MA003] [varchar](64) NULL,
	[MA004] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_DSCMA] PRIMARY KEY CLUSTERED ([MA001]) ON [PRIMARY]
) ON [PRIMARY]
GO
